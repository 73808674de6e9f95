#include "demo/demo.hpp"

// Arguments are ignored: the demo has no options. The real program shows at
// most FRAMES_PER_SECOND frames a second of real time, whatever the display's
// refresh; tests and benchmarks that drive the parts in-process leave the
// presents unpaced.
int main()
{
    screen_set_frame_rate(FRAMES_PER_SECOND);
    return demo_main();
}
