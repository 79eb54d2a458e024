#pragma once
// Interfaces that components implement beside their class, asked by the
// groups, the factory and the page editor.
#include <QPointF>
#include <QString>

// Components that take in-place text input from the page editor.
class IComTextInputer
{
public:
    virtual ~IComTextInputer() = default;
    virtual bool IsMultiLineInput() = 0;
    virtual QPointF GetInputPos() = 0;
    virtual QString GetInputText() = 0;
    virtual void SetInputText(const QString &AText) = 0;
    virtual QString GetInputPropName() = 0;
    virtual bool CanInputText() = 0;
    virtual bool IsPointInInputArea(float AX, float AY) = 0;
};

// Containers made of fixed parts or with their own content handling.
class ICompositeCom
{
public:
    virtual ~ICompositeCom() = default;
    virtual bool CanEditContentDirectly() = 0;
    virtual bool CanTransToPopup() = 0;
    virtual bool CanTransToMaster() = 0;
};

// The table component (cannot become a repeater).
class ITable
{
public:
    virtual ~ITable() = default;
};

// Told before the component is taken off the page for delayed freeing, so it
// stops its own activity (timers, players, cached pictures).
class IComponentDelayReleaseNotify
{
public:
    virtual ~IComponentDelayReleaseNotify() = default;
    virtual void DoComponentRemovedUINotification() = 0;
};

// IIncludePage is declared with the interaction neighbours (UBrimComInteraction.h).
