#pragma once
// Containers that show one of several items at a time (content panel, image
// carousel), as the main window and the page editor reach them.
class TBrimLink;

class IStackCom
{
public:
    virtual ~IStackCom() = default;
    virtual int GetSelectedIndex() const = 0;
    virtual void SetSelectedIndex(int AValue) = 0;
    // The container's own link got a target page: its items follow it.
    virtual void SetLinktoChildren(TBrimLink *ALink) = 0;
};
