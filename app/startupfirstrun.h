#pragma once

// First run of a user: when the user data folder holds no database yet, the program folder's
// database template (when there is one) and every file of its skins folder are copied into
// the user's folders. Existing files are never overwritten; failures are ignored. Runs before
// the database is opened.
void copyFirstRunFiles();
