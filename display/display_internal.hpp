#pragma once
// Shared between the screen and the keyboard; not for other modules.

// True while a screen record exists (created and not yet destroyed).
bool screen_exists();
