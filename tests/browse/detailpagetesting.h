#pragma once

#include "detailfunctionwidget.h"
#include "detailview.h"
#include "label.h"
#include "questionanswer.h"

#include <QStringList>

// What the detail page tests share: reading the page's action labels.
namespace DetailPageTesting
{

inline QStringList functionTexts(DetailView* page)
{
    QStringList texts;
    for (Label* label : page->functionBlock()->functions())
        texts.append(label->text());
    return texts;
}

inline Label* functionLabel(DetailView* page, const QString& text)
{
    for (Label* label : page->functionBlock()->functions())
        if (label->text() == text)
            return label;
    return nullptr;
}

} // namespace DetailPageTesting
