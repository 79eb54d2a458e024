#pragma once
// An in-process brimservice that counts what the client sends (request
// bodies and addresses), for the synchronisation benchmarks.
#include "ServiceHttp.h"

class TBenchCountingService : public brimservice::TServiceHttpServer
{
public:
    using TServiceHttpServer::TServiceHttpServer;
    qint64 Received = 0;

    brimservice::THttpReply Answer(const brimservice::TServiceRequest &ARequest) override
    {
        Received += ARequest.Body.size() + ARequest.Path.toUtf8().size();
        for (const auto &[name, value] : ARequest.Query)
            Received += name.toUtf8().size() + value.toUtf8().size() + 2;
        return TServiceHttpServer::Answer(ARequest);
    }
};
