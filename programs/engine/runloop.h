#pragma once
// The running engine: the code's engine on the real clock, and the XML-RPC port through
// which the workstation asks for its state and ends it.

#include "core/engine/code_transfer.h"
#include "core/engine/engine.h"
#include "core/engine/engine_hardware.h"
#include "core/engine/engine_outlets.h"
#include "core/hardware/xmlrpc_server.h"

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class Runloop : public QObject
{
public:
    struct Options
    {
        QString codeFile;
        bool noHardware = false;
        QHostAddress address;
        quint16 port = 2110;
        QList<QHostAddress> callers; // besides this PC's own addresses
        QString mailCaFile; // authorities for the mail server besides the system's
        QString central; // host of the BidCoS services
        engine::OutletOptions outlets; // sounds and speech
    };

    Runloop(engine::ExecutionProgram program, Options options, QObject *parent = nullptr);
    ~Runloop() override;

    /// Opens the port and starts the engine. False with errorString() when the port cannot
    /// be opened.
    bool start();
    const QString &errorString() const { return m_error; }

    static QString versionText();

    /// Writes the values kept across a restart now; at the end, before the lock goes.
    void saveValues();
    /// Sends what is still queued for the devices and unregisters from their services.
    void stopHardware();

    /// Answers one call of the engine's port.
    xmlrpc::Response answer(const xmlrpc::Request &request, const QHostAddress &sender);

    /// True when the engine ended to start again on code it was sent.
    bool restartRequested() const { return m_restart; }

private:
    bool mayCall(const QHostAddress &peer) const;
    xmlrpc::Response answerTransfer(const xmlrpc::Request &request); // code_update.cpp
    engine::CodeReceiver &receiver(); // code_update.cpp

    Options m_options;
    engine::RealClock m_clock;
    std::unique_ptr<engine::Engine> m_engine;
    std::unique_ptr<engine::EngineHardware> m_hardware;
    std::unique_ptr<engine::EngineOutlets> m_outlets;
    XmlRpcServer m_server;
    QString m_error;
    QString m_valuesFile;
    QTimer m_saveTimer; // a burst of changes is written once
    QHash<QString, QString> m_savedValues;
    bool m_valuesWritten = false;
    bool m_ending = false;
    std::unique_ptr<engine::CodeReceiver> m_receiver; // made on the first transfer call
    bool m_restart = false;
};
