#pragma once
// An in-process brimservice that counts what the client sends (request
// bodies and addresses), for the synchronisation benchmarks.
#include "ServiceHttp.h"

#include <QHttpServerRequest>

class TBenchCountingService : public brimservice::TServiceHttpServer
{
public:
    using TServiceHttpServer::TServiceHttpServer;
    qint64 Received = 0;

protected:
    bool handleRequest(const QHttpServerRequest &ARequest, QTcpSocket *ASocket) override
    {
        Received += ARequest.body().size() + ARequest.url().toEncoded().size();
        return TServiceHttpServer::handleRequest(ARequest, ASocket);
    }
};
