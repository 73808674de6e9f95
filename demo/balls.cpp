/*
 * Runs the balls part: a ring of 240 background colours that gains one random colour and is
 * smoothed each frame, and 16 sprites that bounce off the frame edges. Per frame it paints the
 * bars, reorders neighbouring sprites, then moves and blits them back to front, before the shared
 * present, keys and sound.
 */
#include <cstdlib>
#include <utility>

#include "demo/demo.hpp"
#include "image/blit.hpp"

std::array<Sprite, SPRITE_COUNT> sprites{};

namespace {
std::array<uint32_t, 240> background_colours{};
}  // namespace

Raster background_bars{240, 0, background_colours.data()};

// One random colour dropped into the ring, shared by both bar parts.
void drop_background_colour()
{
    int32_t index = rand() % background_bars.count;
    background_bars.colours[index] = uint32_t(rand() % 0xFFFFFF);
}

namespace {

// Moves a sprite along one axis and bounces it off 0 and limit: it ends flush
// against the edge with its speed reversed.
void move_axis(int32_t& position, int32_t& speed, int32_t size, int32_t limit)
{
    position += speed;
    if (position < 0) {
        position = 0;
        speed = -speed;
    } else if (position + size > limit) {
        // Example: position 318, speed 4, size 16, limit 320 gives 322, past the edge, so the
        // position becomes 304 and the speed -4.
        position = limit - size;
        speed = -speed;
    }
}

}  // namespace

bool sprites_overlap(const Sprite& a, const Sprite& b)
{
    // Strict comparisons mean that boxes which only touch do not overlap: a at x 0 with width 10
    // and b at x 10 fail the second test.
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

void shuffle_sprites()
{
    for (int n = 0; n < 17; ++n) {
        // i is 0 … 14, so i + 1 stays inside the array; only neighbours that do not overlap are
        // swapped, so which of the pair covers the other never changes.
        int32_t i = rand() % (SPRITE_COUNT - 1);
        if (!sprites_overlap(sprites[size_t(i)], sprites[size_t(i) + 1]))
            std::swap(sprites[size_t(i)], sprites[size_t(i) + 1]);
    }
}

void move_and_draw_sprites()
{
    if (!ball_switch) return;
    // From the last index down to 0, so sprite 0 is drawn last and stays in front.
    for (int32_t i = SPRITE_COUNT - 1; i >= 0; --i) {
        Sprite& s = sprites[size_t(i)];
        move_axis(s.x, s.dx, s.width, frame->width);
        move_axis(s.y, s.dy, s.height, frame->height);
        image_blit(s.image, frame, 0, 0, s.x, s.y, s.image->width, s.image->height);
    }
}

void balls_start()
{
    for (int32_t i = SPRITE_COUNT - 1; i >= 0; --i) {
        Sprite& s = sprites[size_t(i)];
        s.image = load_ball(BALL_FILES[size_t(rand() % BALL_FILE_COUNT)]);
        s.width = s.image->width;
        s.height = s.image->height;
        s.x = rand() % (frame->width - s.width);
        s.y = rand() % (frame->height - s.height);
        s.dx = (rand() & 3) + 1;
        s.dy = (rand() & 3) + 1;
    }
}

void balls_draw()
{
    drop_background_colour();
    raster_smooth(&background_bars, 2);
    raster_draw_columns(&background_bars, frame);
    shuffle_sprites();
    move_and_draw_sprites();
}

void balls_end()
{
    for (int32_t i = SPRITE_COUNT - 1; i >= 0; --i) image_destroy(&sprites[size_t(i)].image);
}

void balls_part()
{
    balls_start();
    for (int32_t n = 0; n < BALLS_FRAMES; ++n) {
        balls_draw();
        present_frame();
        if (poll_keys()) break;
        sound_step();
    }
    balls_end();
}
