#pragma once
// Fills the factory's rows of the basic components. Called once at program
// start (and by tools and tests that load pages), before any page is read.
void RegisterBasicComponents();
