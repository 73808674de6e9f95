#include "demo/demo.hpp"

// Arguments are ignored: the demo has no options.
int main()
{
    return demo_main();
}
