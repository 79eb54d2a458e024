#pragma once
// Puts the component classes of this library (device shells, lists and
// menus, item bars, site map) into the factory's type table. Called once at
// program start (and by tools and tests that load pages), before any page
// is read.
void RegisterWebComponents();
