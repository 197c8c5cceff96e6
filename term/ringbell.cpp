// Bells, as SET BELL chooses: the terminal's own bell stands in for tones, and a visible
// bell flashes the screen.
#include "term/ringbell.h"

#include "cmd/settings.h"
#include "platform/video.h"
#include "sys/alarm.h"
#include "sys/console.h"
#include "term/connect.h"
#include "term/vscrn.h"

int bellflash = 0;

void ringbell(int kind)
{
    (void)kind;              // a terminal has one bell sound for every kind
    switch (tt_bell) {
    case 1:
    case 5:
        video_beep();
        break;
    case 2:
        if (isconactive()) {
            // The updater draws the flash; a bell from the emulator holds the virtual
            // screen for its burst, so it lets it go for the moment (a character boundary).
            int held = scrmtx_release() == SEM_OK;
            bellflash = !bellflash;
            VscrnIsDirty();
            sleep_msecs(250);
            bellflash = !bellflash;
            VscrnIsDirty();
            if (held)
                scrmtx_request(-1);
        } else {
            video_reverse(1);
            sleep_msecs(250);
            video_reverse(0);
        }
        break;
    default:
        break;
    }
}
