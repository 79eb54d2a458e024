#pragma once
// With no TZ set, the C library looks at /etc/localtime again on every local
// time conversion (one file-system look-up each; the ZIP library makes one
// per entry when it reads or writes a project). Naming that same file in TZ
// lets it be read once. Call first thing in main, before any thread starts;
// a TZ already set is kept. (Defined in TalvikSystemUtils.cpp.)
void PinLocalTimeZone();
