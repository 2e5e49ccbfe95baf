#pragma once

#include <QString>

// The program's folders by kind: 0 user data, 1 podcasts, 2 recordings, 3 user skins,
// 4 program folder; other kinds give the base folder. Each result uses native separators,
// ends with a separator and is created when missing.
namespace Folders
{
QString getPath(int kind);
// The default of a folder kept in a setting (1 podcasts, 2 recordings), created; the stored
// setting is left as it is.
QString defaultPath(int kind);
} // namespace Folders
