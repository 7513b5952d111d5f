// The program's one application object. It is constructed before main, so its firmware query
// runs before the class library's start-up.
#include "app/shell/BrandingApp.h"

CBrandingApp theApp;
