/*
 * Sends the two notice requests without a progress indicator and passes the outcome to the
 * caller's closures.
 */
#include "UNoticeUtils.h"

#include "UNoticesManager.h"
#include "libs/vxlib/USysUtils.h"
#include "resources/UHttpUtilsEx.h"
#include "resources/UURLHelper.h"

void UNoticeUtils::RequestAllNotices(QObject *AOwner, std::function<void(const QJsonObject &)> ASuccess,
                                     std::function<void(const QString &)> AFail)
{
    auto *http = new THTTP(AOwner, TURLHelper::NoticeURL().AllNotices());
    http->ShowIndicator = false;
    http->OnSuccess = std::move(ASuccess);
    http->OnFail = std::move(AFail);
    http->Get();
}

void UNoticeUtils::TagReaded(QObject *AOwner, const TCustomNotice *ANotice, std::function<void(TCustomNotice *)> ASuccess,
                             std::function<void(const QString &)> AFail)
{
    if (!ANotice)
        return;
    // The reply comes later, when the notice may have been freed, so the closure keeps the ID and
    // not the pointer.
    const QString id = ANotice->ID();
    auto *http = new THTTP(AOwner ? AOwner : GetMainForm(), TURLHelper::NoticeURL().TagReaded(),
                           {UHttpUtilsEx::MakeHeaderParam(QStringLiteral("messageID"), id)});
    http->ShowIndicator = false;
    http->OnSuccess = [id, ASuccess](const QJsonObject &) {
        // HasInstance is asked first because I() would create a new manager just to look up the
        // ID. A notice that has left the list ends the reply without a call to ASuccess.
        TCustomNotice *notice = TNoticesManager::HasInstance() ? TNoticesManager::I().Notices().GetNoticeByID(id) : nullptr;
        if (!notice)
            return;
        notice->SetIsReaded(true);
        if (ASuccess)
            ASuccess(notice);
    };
    http->OnFail = std::move(AFail);
    http->Post();
}
