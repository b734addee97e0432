#pragma once

class Screen;

// Opens a screen: the start screen's eenForm names it, and it is shown through eenForm.
// Before the start screen exists (the splash and the introduction), the screen is just shown.
void openScreen(Screen* screen);
