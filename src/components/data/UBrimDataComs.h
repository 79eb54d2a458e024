#pragma once
// Puts the component classes of the data library (the data grid and the table) into
// the factory's type table. Called once at program start (and by tools and
// tests that load pages), before any page is read and before a page editor is made.
void RegisterDataComponents();
