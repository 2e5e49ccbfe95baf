#pragma once

// Whether MP3 recordings can be made. The encoder library is built and shipped with the
// program, so nothing is fetched: when it does not load (a broken installation) the user is
// told so and WAV becomes the default recording format.
class LameCheck
{
public:
    // True when the encoder library loads.
    static bool checkLameEncDll();
    // Makes WAV (1) the default recording format when it is MP3 (0); nothing is saved
    // otherwise.
    static void fallBackToWav();
};
