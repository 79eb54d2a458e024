#pragma once
// Fills the factory's rows of the component types this library builds.
void RegisterBasicComponents();
