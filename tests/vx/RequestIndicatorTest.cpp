// Service calls show the kit's busy indicator on the form that waits.
#include "libs/vxlib/kit/UPromptWindows.h"
#include "libs/vxlib/kit/URequestIndicator.h"
#include "resources/UHttpUtilsEx.h"
#include "support/ServiceStandIn.h"
#include "support/TestSupport.h"

#include <QJsonObject>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using brim::test::ServiceStandIn;
using brim::test::TRecordedRequest;
using brim::test::TStandInReply;

TEST(RequestIndicatorTest, ShownOnTheWaitingFormUntilTheReply)
{
    brim::test::EnsureInterfaceTexts();
    RegisterRequestIndicator();
    ServiceStandIn server;
    ASSERT_TRUE(server.Start());
    server.On("/v6/held", [](const TRecordedRequest &) {
        TStandInReply r = ServiceStandIn::Envelope(0, {}, "done");
        // Held until ReleaseHeld, so the checks before it cannot race with the reply.
        r.Hold = true;
        return r;
    });
    QWidget form;
    form.resize(200, 200);
    bool replied = false;
    auto *http = new THTTP(&form, server.BaseURL() + "/v6/held");
    http->OnSuccess = [&](const QJsonObject &) { replied = true; };
    http->Get();
    ASSERT_NE(ProgressIndicator()->Indicator(), nullptr);
    EXPECT_EQ(ProgressIndicator()->Indicator()->parentWidget(), &form);

    // A call that asks for no indicator takes the other call's away.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.Count() == 1; }, 60000));
    ProgressIndicator()->Show(&form);
    auto *silent = new THTTP(&form, server.BaseURL() + "/v6/none");
    silent->ShowIndicator = false;
    silent->Get();
    EXPECT_EQ(ProgressIndicator()->Indicator(), nullptr);

    // Shown again by hand because the silent call removed it; otherwise its removal by the reply
    // could not be seen.
    ProgressIndicator()->Show(&form);
    server.ReleaseHeld();
    ASSERT_TRUE(QTest::qWaitFor([&] { return replied; }, 60000));
    EXPECT_EQ(ProgressIndicator()->Indicator(), nullptr);
    // Waits until no request object is left, before the form and the server go out of scope.
    EXPECT_TRUE(QTest::qWaitFor([] { return TBaseRequest::LiveCount() == 0; }, 60000));
    // The registration is global, so it is undone for later tests.
    UHttpUtilsEx::SetIndicator(nullptr);
}
