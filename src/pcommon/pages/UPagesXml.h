#pragma once
// Short forms of the node routines for the document readers and the format
// upgrades, which name attributes by literal.
#include "libs/vxlib/USysUtils.h"
#include "pcommon/language/UMessageID.h"

#include <QString>
#include <pugixml.hpp>

namespace pagesxml {

using Node = pugi::xml_node;

inline QString S(const char *AText) { return QString::fromUtf8(AText); }

inline QString Attr(const Node &ANode, const char *AName, const QString &ADefault = QString())
{
    return ReadAttrStr(ANode, S(AName), ADefault);
}

inline void SetAttr(Node ANode, const char *AName, const QString &AValue) { WriteAttrStr(ANode, S(AName), AValue); }

// The interface text, or the English one before any language is loaded.
inline QString MessageText(TBrimMessageID AID, const char *AEnglish)
{
    const QString &text = MessageStrs[AID];
    return text.isEmpty() ? S(AEnglish) : text;
}

} // namespace pagesxml
