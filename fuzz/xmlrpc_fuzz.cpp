// libFuzzer target: every input is something a peer sends over the network. The first byte
// chooses the reader: 0 an XML-RPC request, 1 a response, 2 an HTTP message fed in pieces,
// 3 a request to our callback server. Reading must end in a value or an error, never in a
// crash, a hang or a sanitizer report; what was read must write and read back the same, and
// every answer of the callback server must be a well-formed response.

#include "core/hardware/com_library.h"
#include "core/hardware/http_message_reader.h"
#include "core/hardware/xmlrpc_codec.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

void requestRoundTrip(QByteArrayView in)
{
    xmlrpc::Request r;
    QString error;
    if (!xmlrpc::parseRequest(in, r, error)) {
        check(!error.isEmpty());
        return;
    }
    xmlrpc::Request again;
    check(xmlrpc::parseRequest(xmlrpc::writeRequest(r.method, r.params), again, error));
    check(again.method == r.method && again.params == r.params);
}

void responseRoundTrip(QByteArrayView in)
{
    xmlrpc::Response r;
    QString error;
    if (!xmlrpc::parseResponse(in, r, error))
        return;
    xmlrpc::Response again;
    const QByteArray written = r.isFault ? xmlrpc::writeFault(r.faultCode, r.faultString)
                                         : xmlrpc::writeResponse(r.value);
    check(xmlrpc::parseResponse(written, again, error));
    check(again.isFault == r.isFault && again.faultCode == r.faultCode
        && again.faultString == r.faultString && again.value == r.value);
    if (!r.isFault && r.value.typeId() == QMetaType::QVariantList) {
        // No description may break the record syntax of the device list.
        const QString list = ComLibrary::FormatDeviceList(r.value.toList());
        const qsizetype records = list.count(u'\n');
        check(list.count(QStringLiteral("[ADDRESS:")) == records && list.count(u'[') == records
            && list.count(u']') == records);
    }
}

void httpInPieces(QByteArrayView in, size_t piece)
{
    for (auto kind :
        { xmlrpc::HttpMessageReader::Kind::Request, xmlrpc::HttpMessageReader::Kind::Response }) {
        xmlrpc::HttpMessageReader reader(kind, 4096);
        for (qsizetype i = 0; i < in.size(); i += qsizetype(piece))
            reader.feed(in.sliced(i, qMin<qsizetype>(qsizetype(piece), in.size() - i)));
        reader.finish();
        check(reader.body().size() <= 4096);
        check(reader.state() != xmlrpc::HttpMessageReader::State::Failed
            || reader.errorStatus() >= 400);
    }
}

void callback(ComLibrary &lib, QByteArrayView in)
{
    xmlrpc::Response r;
    QString error;
    check(xmlrpc::parseResponse(
        lib.handleCallback(in, QHostAddress(QHostAddress::LocalHost)), r, error));
    xmlrpc::Request request;
    if (xmlrpc::parseRequest(in, request, error) && request.method == u"event") {
        QString entry;
        if (ComLibrary::FormatEventEntry(request.params, entry, error)) {
            // One entry: one pair of parentheses around exactly four fields.
            check(entry.startsWith(u'(') && entry.endsWith(u')') && !entry.contains(u';'));
            check(entry.mid(1, entry.size() - 2).split(u',').size() == 4);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "xmlrpc_fuzz";
    static char *argv[] = { name, nullptr };
    static QCoreApplication app(argc, argv);
    static ComLibrary lib;
    if (size == 0)
        return 0;
    const QByteArrayView in(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    switch (data[0] % 4) {
    case 0:
        requestRoundTrip(in);
        break;
    case 1:
        responseRoundTrip(in);
        break;
    case 2:
        httpInPieces(in, 1 + data[0] / 4);
        break;
    default:
        callback(lib, in);
        break;
    }
    return 0;
}
