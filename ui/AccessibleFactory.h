#pragma once
// Qt asks each installed factory for every object's accessible interface: ours are
// installed once per run, by the first widget of their kind, and never twice.

#include <QAccessible>

template <QAccessible::InterfaceFactory factory>
void InstallAccessibleFactoryOnce()
{
    static const bool installed = (QAccessible::installFactory(factory), true);
    (void)installed;
}
