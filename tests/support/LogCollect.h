#pragma once
// Collects the lines written to the application log while it lives, as
// "Level: message", so a test can look for the exact line a failure writes.
#include "talvik/TalvikLogger.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>

namespace brim::test {

class TLogCollect
{
public:
    explicit TLogCollect(QString AName = QStringLiteral("log-collect")) : FName(std::move(AName))
    {
        FAppender->SetName(FName);
        TLogger::GetInstance()->AddAppender(FAppender);
    }
    ~TLogCollect() { TLogger::GetInstance()->RemoveAppender(FName); }
    TLogCollect(const TLogCollect &) = delete;
    TLogCollect &operator=(const TLogCollect &) = delete;

    QString All() const
    {
        std::lock_guard lock(FAppender->Lock);
        return FAppender->Lines.join(QLatin1Char('\n'));
    }

private:
    class TCollect : public TAppender
    {
    public:
        void DoAppend(const TLoggingEvent *AEvent) override
        {
            std::lock_guard lock(Lock);
            Lines << AEvent->Level()->ToString() + QStringLiteral(": ") + AEvent->Msg();
        }
        std::mutex Lock;
        QStringList Lines;
    };
    QString FName;
    std::shared_ptr<TCollect> FAppender = std::make_shared<TCollect>();
};

} // namespace brim::test
