#pragma once
// How a published or exported HTML prototype behaves in the browser, and
// what the publish-result dialog shows of a published project. Shared by
// publishing, the HTML package export and the team workspace.
#include "resources/UBrimTypes.h"

#include <QString>

struct THtmlOptions
{
    bool ShowControlPanel = false;
    bool ShowQRCode = false;
    bool ShowInvitationInfo = false;
    bool ShowIOSGuide = false;
    QString ShellOS;
    quint32 BackgroundColor = 0;
    QString BrowserIcon;
    bool HintLinks = false;
    bool ScrollRemarks = false;
    bool IsShowAllPageNode = false;
    bool IsShowPreviewTools = false;
    bool AlwayDisplayLink = false;
    bool DisplayLinkWhenMouseOver = false;
    bool DisplayRemarkWhenMouseOver = false;
    bool DisplayMarkupCom = false;
    bool DisplayRemarkFlag = false;
    QString LogoURL;

    // "iPhone"/"Android" for phones, "iPad"/"Tablet" for pads, else empty.
    static QString ShellOSName(TShellOS AShellOS, TBrimPlatform APlatform);
    // Fills every field but BrowserIcon and LogoURL from the application options.
    void Init(TShellOS AShellOS, TBrimPlatform APlatform);
    // The compact JSON of the viewer settings, keys in their fixed order.
    QString ToJSONString() const;
};

struct TPublishProjectParam
{
    QString ID;
    QString Key;
    QString URL;
    QString ShareURL;
    QString Password;
    bool IsTeamProject = false;
    TBrimPlatform Platform = MtMobile;

    TPublishProjectParam() = default;
    // Not a team project; team publishing sets the flag afterwards.
    TPublishProjectParam(const QString &AID, const QString &AKey, const QString &AURL, const QString &AShareURL,
                         const QString &APassword, TBrimPlatform APlatform)
        : ID(AID), Key(AKey), URL(AURL), ShareURL(AShareURL), Password(APassword), Platform(APlatform)
    {
    }
};
