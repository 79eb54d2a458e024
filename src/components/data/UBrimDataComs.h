#pragma once
// Puts the component classes of the data library (so far the data grid) into
// the factory's type table. Called once at program start (and by tools and
// tests that load pages), before any page is read.
void RegisterDataComponents();
