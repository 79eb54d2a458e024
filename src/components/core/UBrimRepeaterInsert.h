#pragma once
// The repeater's check of what may go into one of its items, registered by
// the repeater so that the groups below it need not know the class.
#include <QString>

#include <functional>

// Whether the components of a copy sheet may go into a repeater's item;
// every text passes until the repeater registers its check.
using TBrimRepeaterInsertCheck = std::function<bool(const QString &AXmlText)>;
void RegisterRepeaterInsertCheck(TBrimRepeaterInsertCheck ACheck);
bool RepeaterAcceptsInsert(const QString &AXmlText);
