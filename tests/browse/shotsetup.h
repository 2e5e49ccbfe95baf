#pragma once

#include "catalogfixture.h"
#include "programtexts.h"
#include "skinfixture.h"

#include <QString>

// What every browse screenshot does once its application exists: the program's texts, a
// database of its own and the default skin. False when the database does not open.
inline bool prepareBrowseShot()
{
    installProgramTexts();
    if (!Fixture::openDatabase())
        return false;
    SkinFixture::load(QStringLiteral("default"));
    return true;
}
