#pragma once

// Installs the program's texts built into the program folder (the test program's own folder), as
// the player does at start, so that screens show words instead of text keys. The translator
// belongs to the application object. False when the texts are not built.
bool installProgramTexts();
