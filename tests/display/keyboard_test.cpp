/*
 * Exercises the keyboard record against SDL's real event queue. Each fixture opens the screen
 * before the keyboard, because keyboard_create returns null without one. Tests push synthetic SDL
 * events and then call keyboard_poll; the last key event decides the first key byte, and the poll
 * leaves the queue empty. Other tests cover the single shared record returned by create, destroy
 * on foreign records, and the generic text, equality and copy operations. The signal tests check
 * that caught SIGINT, SIGTERM and SIGHUP are counted instead of reaching SDL as a quit event.
 */
#include "display/keyboard.hpp"

#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <vector>

#include "display/screen.hpp"

namespace {

// Empties SDL's queue so that events from opening the window, or from an earlier test, cannot
// reach the next poll and change the key byte.
void drain_events()
{
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
    }
}

// One event to push. Only key events use sym and mod; any other type is pushed with its type
// alone.
struct Event {
    Uint8 type;
    int sym;                 // key symbol for key events
    SDLMod mod = KMOD_NONE;  // modifiers held with it
};

void push(const Event& e)
{
    // Zero-initialised so that the fields a non-key event carries, such as mouse coordinates, hold
    // no leftover values.
    SDL_Event event{};
    event.type = e.type;
    if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
        event.key.type = e.type;
        // The state matches the type so the pushed event looks like one SDL itself would queue for
        // a key.
        event.key.state = e.type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        // The int symbol is cast to SDLKey, so characters such as 'a' and constants such as
        // SDLK_F2 share one field.
        event.key.keysym.sym = static_cast<SDLKey>(e.sym);
        event.key.keysym.mod = e.mod;
    }
    // ASSERT inside a void helper only returns from push. The failure is recorded, but the calling
    // test keeps running.
    ASSERT_EQ(SDL_PushEvent(&event), 0);
}

constexpr Uint8 DOWN = SDL_KEYDOWN;
constexpr Uint8 UP = SDL_KEYUP;

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The screen must exist before the keyboard (see create_needs_a_screen). The queue is
        // drained between them so that events from opening the window are gone before any test
        // pushes its own.
        screen = screen_create();
        ASSERT_NE(screen, nullptr);
        drain_events();
        keyboard = keyboard_create();
        ASSERT_NE(keyboard, nullptr);
    }
    void TearDown() override
    {
        // Tears down in the reverse order of creation, then drains so that no leftover event
        // reaches the next test.
        keyboard_destroy(&keyboard);
        screen_destroy(&screen);
        drain_events();
    }
    Screen* screen = nullptr;
    Keyboard* keyboard = nullptr;
};

// No fixture here, so no screen is open and create must fail.
TEST(KeyboardWithoutScreen, create_needs_a_screen)
{
    EXPECT_EQ(keyboard_create(), nullptr);
}

TEST_F(KeyboardTest, create_twice_returns_the_same_record)
{
    // create hands back the one existing record rather than making a second one, so the tests
    // compare pointers.
    EXPECT_EQ(keyboard_create(), keyboard);
}

TEST_F(KeyboardTest, new_keyboard_has_a_zeroed_buffer)
{
    ASSERT_NE(keyboard->keys, nullptr);
    for (int i = 0; i < KEYBOARD_BUFFER_SIZE; ++i) {
        EXPECT_EQ(keyboard->keys[i], 0) << i;
    }
}

struct PollCase {
    const char* name;
    int8_t before;              // key byte before the poll
    std::vector<Event> events;  // queued before the poll
    int8_t after;               // key byte after it
};

class KeyboardPoll : public KeyboardTest, public ::testing::WithParamInterface<PollCase> {};

TEST_P(KeyboardPoll, last_key_event_decides_the_key_byte)
{
    const PollCase& c = GetParam();
    // Only keys[0] is seeded and checked. Seeding a non-zero value shows whether a case leaves the
    // byte untouched.
    keyboard->keys[0] = c.before;
    for (const Event& e : c.events) {
        push(e);
    }
    keyboard_poll(keyboard);
    EXPECT_EQ(keyboard->keys[0], c.after);
    SDL_Event left;
    EXPECT_EQ(SDL_PollEvent(&left), 0) << "the poll leaves the queue empty";
}

// The byte is the low byte of the last key event's symbol, taken as int8_t, or 0 after a release.
// For example, SDLK_F2 is 0x11B, so its low byte 0x1B gives 27. SDLK_WORLD_40 is 200, which reads
// back as -56. A release clears the byte even when it names another key, and quit or mouse events
// leave it as it was.
INSTANTIATE_TEST_SUITE_P(
    Events, KeyboardPoll,
    ::testing::Values(PollCase{"no_event_keeps_the_byte", 42, {}, 42},
                      PollCase{"press_and_release_leave_zero", 0, {{DOWN, 'a'}, {UP, 'a'}}, 0},
                      PollCase{"second_press_wins", 0, {{DOWN, 'a'}, {DOWN, 'b'}}, 'b'},
                      PollCase{"any_release_clears", 0, {{DOWN, 'a'}, {DOWN, 'b'}, {UP, 'a'}}, 0},
                      PollCase{"release_alone_clears", 'q', {{UP, 'x'}}, 0},
                      PollCase{"escape", 0, {{DOWN, SDLK_ESCAPE}}, 27},
                      PollCase{"f2_gives_its_low_byte", 0, {{DOWN, SDLK_F2}}, 27},
                      PollCase{"f7_gives_its_low_byte", 0, {{DOWN, SDLK_F7}}, 32},
                      PollCase{"high_symbol_byte_is_signed", 0, {{DOWN, SDLK_WORLD_40}}, -56},
                      // The window's keys (fullscreen) leave the key byte to the
                      // key table like any other key.
                      PollCase{"f11_gives_its_low_byte", 0, {{DOWN, SDLK_F11}}, 36},
                      PollCase{"alt_enter_gives_enter", 0, {{DOWN, SDLK_RETURN, KMOD_LALT}}, 13},
                      PollCase{"quit_is_ignored", 0, {{DOWN, 'a'}, {SDL_QUIT, 0}}, 'a'},
                      PollCase{"quit_alone_keeps_the_byte", 7, {{SDL_QUIT, 0}}, 7},
                      PollCase{"mouse_events_are_ignored",
                               'u',
                               {{SDL_MOUSEMOTION, 0}, {SDL_MOUSEBUTTONDOWN, 0}},
                               'u'}),
    [](const ::testing::TestParamInfo<PollCase>& info) { return info.param.name; });

TEST_F(KeyboardTest, poll_ignores_a_record_that_is_not_the_keyboard)
{
    // {5} sets only element 0 to 5; the rest of the buffer is zero.
    int8_t buffer[KEYBOARD_BUFFER_SIZE] = {5};
    // A record with its own buffer that was not made by keyboard_create, so the poll must treat it
    // as foreign.
    Keyboard other{buffer};
    push({DOWN, 'a'});
    // Neither this call nor the null one below consumes the queued press; it must still be there
    // for the real keyboard.
    keyboard_poll(&other);
    keyboard_poll(nullptr);
    EXPECT_EQ(buffer[0], 5);
    keyboard_poll(keyboard);  // the event is still queued for the real one
    EXPECT_EQ(keyboard->keys[0], 'a');
}

TEST_F(KeyboardTest, destroy_frees_only_the_keyboard)
{
    keyboard_destroy(nullptr);
    Keyboard* none = nullptr;
    keyboard_destroy(&none);
    int8_t buffer[KEYBOARD_BUFFER_SIZE] = {};
    Keyboard other{buffer};
    Keyboard* other_pointer = &other;
    // Destroying a foreign record neither frees it nor clears the caller's pointer, and the real
    // record survives all three calls.
    keyboard_destroy(&other_pointer);
    EXPECT_EQ(other_pointer, &other);
    EXPECT_EQ(keyboard_create(), keyboard);

    // A byte set before destroy is gone after the next create. This shows that destroy released
    // the record and that create starts a zeroed one.
    keyboard->keys[0] = 'p';
    keyboard_destroy(&keyboard);
    EXPECT_EQ(keyboard, nullptr);
    keyboard = keyboard_create();
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(keyboard->keys[0], 0);
}

TEST_F(KeyboardTest, generic_operations)
{
    int8_t buffer[KEYBOARD_BUFFER_SIZE] = {};
    Keyboard other{buffer};
    // Real or foreign, every keyboard has an empty text form, and the caller frees it with free.
    // None can be rebuilt from text or copied, and equality holds only between a non-null record
    // and itself.
    for (const Keyboard* k :
         {static_cast<const Keyboard*>(keyboard), static_cast<const Keyboard*>(&other)}) {
        char* text = keyboard_to_text(k);
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, "");
        std::free(text);
    }
    EXPECT_EQ(keyboard_to_text(nullptr), nullptr);
    EXPECT_EQ(keyboard_from_text(""), nullptr);
    EXPECT_EQ(keyboard_from_text(nullptr), nullptr);
    EXPECT_EQ(keyboard_equal(keyboard, keyboard), 1);
    EXPECT_EQ(keyboard_equal(&other, &other), 1);
    EXPECT_EQ(keyboard_equal(keyboard, &other), 0);
    EXPECT_EQ(keyboard_equal(nullptr, nullptr), 0);
    EXPECT_EQ(keyboard_equal(keyboard, nullptr), 0);
    EXPECT_EQ(keyboard_copy(keyboard), nullptr);
    EXPECT_EQ(keyboard_copy(nullptr), nullptr);
}

// ---- Ending signals ----------------------------------------------------------
// SDL puts its own handler on SIGINT and SIGTERM when its video starts (only
// where none is set) and turns them into a quit event, which the poll drops.

bool quit_event_pending()
{
    // Pumps first so that a signal SDL has turned into a quit event reaches the queue. It then
    // only peeks, so the event stays queued and the check can be repeated.
    SDL_PumpEvents();
    SDL_Event event;
    return SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_QUITMASK) > 0;
}

void (*handler_of(int number))(int)
{
    // Passing null as the new action makes sigaction only report the current disposition, leaving
    // it unchanged.
    struct sigaction action {};
    sigaction(number, nullptr, &action);
    return action.sa_handler;
}

// When keyboard_catch_signals runs relative to opening the screen, which starts SDL's video and,
// per the note above, SDL's own handlers.
enum class Catch { never, before_the_screen, after_the_screen };

struct SignalCase {
    const char* name;
    Catch when;
};

class KeyboardSignals : public ::testing::TestWithParam<SignalCase> {
protected:
    void TearDown() override
    {
        // Release comes first so that the next case starts with the process's earlier handlers. It
        // does nothing when no signals were caught, as in the never case.
        keyboard_release_signals();
        keyboard_destroy(&keyboard);
        screen_destroy(&screen);
    }
    Screen* screen = nullptr;
    Keyboard* keyboard = nullptr;
};

TEST_P(KeyboardSignals, caught_signals_are_counted_and_end_nothing)
{
    const Catch when = GetParam().when;
    // Catching before the screen means SDL finds handlers already set. Catching after replaces
    // SDL's handlers. Both orders must end the same way.
    if (when == Catch::before_the_screen) {
        ASSERT_TRUE(keyboard_catch_signals());
    }
    screen = screen_create();
    ASSERT_NE(screen, nullptr);
    keyboard = keyboard_create();
    ASSERT_NE(keyboard, nullptr);
    if (when == Catch::after_the_screen) {
        ASSERT_TRUE(keyboard_catch_signals());
    }
    // Drained so the quit check below sees only what the raises cause.
    drain_events();

    if (when == Catch::never) {
        // What the program meets without catching: the signal becomes an
        // event that looks like the window's close button.
        raise(SIGTERM);
        EXPECT_TRUE(quit_event_pending());
        // Without catching, the keyboard records no signal.
        EXPECT_EQ(keyboard_signal(), 0);
        return;
    }
    raise(SIGTERM);
    raise(SIGINT);
    raise(SIGHUP);
    EXPECT_FALSE(quit_event_pending()) << "SDL must not see the signals";
    // Three signals were raised: the kept signal is the first one, SIGTERM, and the count includes
    // all three.
    EXPECT_EQ(keyboard_signal(), SIGTERM) << "the first one is kept";
    EXPECT_EQ(keyboard_signal_count(), 3);
    keyboard_poll(keyboard);
    EXPECT_EQ(keyboard_signal(), SIGTERM) << "polling does not consume them";

    // SDL shutting down leaves our handlers in place.
    keyboard_destroy(&keyboard);
    screen_destroy(&screen);
    // The count reaches 4 because the handler still runs after the keyboard and the screen are
    // gone.
    raise(SIGINT);
    EXPECT_EQ(keyboard_signal_count(), 4);
}

INSTANTIATE_TEST_SUITE_P(
    Order, KeyboardSignals,
    ::testing::Values(SignalCase{"not_caught_sdl_makes_a_quit_event", Catch::never},
                      SignalCase{"caught_before_the_screen", Catch::before_the_screen},
                      SignalCase{"caught_after_the_screen", Catch::after_the_screen}),
    [](const ::testing::TestParamInfo<SignalCase>& info) { return info.param.name; });

TEST(KeyboardSignalsRelease, puts_back_the_handlers_and_forgets_the_signals)
{
    const int numbers[] = {SIGINT, SIGTERM, SIGHUP};
    // Each disposition is saved before catching so the release can be checked against it.
    void (*before[3])(int) = {handler_of(SIGINT), handler_of(SIGTERM), handler_of(SIGHUP)};
    ASSERT_TRUE(keyboard_catch_signals());
    void (*ours)(int) = handler_of(SIGINT);
    ASSERT_TRUE(keyboard_catch_signals()) << "a second call does nothing";
    for (int number : numbers) {
        EXPECT_EQ(handler_of(number), ours) << number;
    }
    raise(SIGHUP);
    EXPECT_EQ(keyboard_signal(), SIGHUP);
    keyboard_release_signals();
    // Release forgets the kept signal and the count as well as restoring the handlers.
    EXPECT_EQ(keyboard_signal(), 0);
    EXPECT_EQ(keyboard_signal_count(), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(handler_of(numbers[i]), before[i]) << numbers[i];
    }
    keyboard_release_signals();  // not caught: nothing to do
    EXPECT_EQ(handler_of(SIGINT), before[0]);
}

TEST(KeyboardSignalsRelease, a_signal_ignored_at_start_stays_ignored)
{
    // As under nohup: SIGHUP ignored by whoever started the process.
    signal(SIGHUP, SIG_IGN);
    // SIGHUP was ignored before catching, so catching leaves it ignored: raising it counts
    // nothing, while SIGINT is still caught.
    ASSERT_TRUE(keyboard_catch_signals());
    raise(SIGHUP);
    EXPECT_EQ(keyboard_signal_count(), 0);
    EXPECT_EQ(handler_of(SIGHUP), SIG_IGN);
    raise(SIGINT);
    EXPECT_EQ(keyboard_signal(), SIGINT);
    keyboard_release_signals();
    EXPECT_EQ(handler_of(SIGHUP), SIG_IGN);
    // Restores the default so the ignored SIGHUP does not carry into later tests in the same
    // process.
    signal(SIGHUP, SIG_DFL);
}

}  // namespace
