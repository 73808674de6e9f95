#include "capture/capture.hpp"

// qirodemo-capture [--scale N] OUTPUT [FRAMES]: records the demo to a video file.
int main(int argc, char** argv)
{
    return capture_main(argc, argv);
}
