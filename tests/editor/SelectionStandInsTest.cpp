// The stand-in components of the selection tests (their meta-objects are
// generated from the header beside this file).
#include "SelectionStandInsTest.h"
