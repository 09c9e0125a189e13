/*
 * Builds plain Qt widgets at fixed pixel geometry. List, Caption and MakeMemo each create one with
 * the given parent and pass it through Place, which names and positions it and returns the same
 * pointer with its type kept. By Qt's rule the parent owns the result, so callers do not delete
 * it.
 */
#pragma once

#include <QComboBox>
#include <QLabel>
#include <initializer_list>

#include "controls/memo.h"
#include "controls/utf8.h"

namespace smartcar {

// The design's controls as its form lists them: a name, a place and a size in pixels, and
// for lists their items and the one selected.
template <class T>
inline T* Place(T* control, const char* name, int left, int top, int width, int height) {
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(left, top, width, height);
    return control;
}

inline QComboBox* List(QWidget* parent, const char* name, int left, int top, int width, int height,
                       std::initializer_list<const char*> items, const char* selected) {
    auto* list = Place(new QComboBox(parent), name, left, top, width, height);
    // Names and items are read as Latin-1, so they can hold no Chinese; a caption's text goes
    // through Utf8 instead.
    for (const char* item : items)
        list->addItem(QString::fromLatin1(item));
    // Selects by text, so the items must be in first: when none matches, a list that cannot be
    // edited keeps its first item.
    list->setCurrentText(QString::fromLatin1(selected));
    list->setMaxVisibleItems(8);
    return list;
}

inline QLabel* Caption(QWidget* parent, const char* name, int left, int top, int width, int height,
                       const char* text) {
    auto* label = Place(new QLabel(Utf8(text), parent), name, left, top, width, height);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(false);
    return label;
}

inline Memo* MakeMemo(QWidget* parent, const char* name, int left, int top, int width, int height,
                      bool verticalScrollBar) {
    auto* memo = Place(new Memo(parent), name, left, top, width, height);
    memo->setVerticalScrollBarPolicy(verticalScrollBar ? Qt::ScrollBarAlwaysOn
                                                       : Qt::ScrollBarAlwaysOff);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves on to the next control instead of typing a tab into the memo.
    memo->setTabChangesFocus(true);
    return memo;
}

}  // namespace smartcar
