#pragma once
// Registers the basic and container component classes with the component
// factory; called once at start by every program that loads pages.

void RegisterBasicComponents();
