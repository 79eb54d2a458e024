#pragma once
// Puts the component classes of this library into the factory's type table.
// Called once at start, before any page is loaded.
void RegisterBasicComponents();
