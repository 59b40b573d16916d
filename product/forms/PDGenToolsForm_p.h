#pragma once

// What the General Tools window's page units share.

#include "itemframework/items/KCException.h"
#include "product/app/PDFormControler.h"

#include <QLayout>
#include <QVBoxLayout>
#include <QWidget>
#include <string>

namespace gentools {

// Tree-view menu and quickbar option bits; a set bit hides the group.
inline constexpr uint32_t tvoTools = 0x4;
inline constexpr uint32_t tvoCopy = 0x80;
inline constexpr uint32_t tvoPaste = 0x100;
inline constexpr uint32_t tvoSort = 0x200;
inline constexpr uint32_t tvoSelection = 0x400;
inline constexpr uint32_t tvoFind = 0x2000;

inline constexpr int32_t ButtonRowHeight = 26;

template <class T> T* Need(T* Link, const char* What)
{
    if (!Link)
        throw TKCException(std::string("The General Tools window has no ") + What + ".");
    return Link;
}

// The one control of a page or panel fills it.
inline void FillWith(QWidget* Parent, QWidget* Control)
{
    auto* layout = qobject_cast<QBoxLayout*>(Parent->layout());
    if (!layout) {
        layout = new QVBoxLayout(Parent);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    Control->setParent(Parent);
    layout->addWidget(Control, 1);
    Control->show();
}

} // namespace gentools
