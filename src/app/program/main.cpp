// The Brimlake desktop application.
#include "app/UStartup.h"
#include "talvik/TalvikTimeZone.h"

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    // Answer --version without a display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-v") == 0) {
            std::printf("Brimlake %s\n", BRIM_VERSION);
            return 0;
        }
    }
    // The time zone is pinned before the application object exists, so everything from its
    // construction onward runs with the zone set.
    PinLocalTimeZone();
    TBrimApplication app(argc, argv);
    TBrimApplication::setApplicationName(QStringLiteral("Brimlake"));
    TBrimApplication::setApplicationVersion(QStringLiteral(BRIM_VERSION));
    // The application object lives in this frame and outlasts the event loop.
    return StartApplication(app);
}
