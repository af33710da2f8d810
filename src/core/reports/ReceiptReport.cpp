/*
 * Turns one stored delivery (protocol number, moment, and a receipt kept as Windows-1252 bytes)
 * into either CRLF plain text or a printable report. currentDelivery reads the current row of a
 * deliveries set into a Delivery. plainText and build both take that Delivery, and their request
 * flag chooses between the request title and the enablement title. build lays out a title band,
 * one detail band with the protocol fields and the receipt memo, and a page footer. receiptLines
 * cleans up the line breaks so that the memo prints each stored line on its own line.
 */
#include "reports/ReceiptReport.h"

#include "config/ProgramVersion.h"
#include "data/RecordSet.h"
#include "delivery/Receipts.h"
#include "layouts/DataLayouts.h"

namespace jx::report {

namespace {

// Hours, minutes and seconds of the protocol moment; a protocol recorded at 14:05 prints
// 14:05:00.
QString timeText(const QVariant& moment)
{
    const QString full = DataLayouts::dateTimeText(moment);
    // An empty or unreadable moment gives an empty time, not 00:00:00.
    if (full.isEmpty())
        return {};
    // Takes the text after the first space. A moment that has a date part but no time part leaves
    // this empty, so it prints as midnight.
    const QString time = full.section(u' ', 1, 1);
    return time.isEmpty() ? QStringLiteral("00:00:00") : time;
}

} // namespace

QStringList ReceiptReport::receiptLines(const QByteArray& stored)
{
    QString text = Receipts::fromWindows1252(stored);
    // CRLF has to be replaced before a lone CR is. The other order would turn each CRLF into two
    // breaks and leave a blank line between stored lines.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    // Only one trailing break is dropped, so "a\nb\n" becomes the two lines "a" and "b", not three
    // lines with an empty last one.
    if (text.endsWith(u'\n'))
        text.chop(1);
    // Splitting empty text would give one empty string. An empty list instead lets build leave the
    // memo out.
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

QString ReceiptReport::plainText(bool request, const Delivery& delivery)
{
    const QString crlf = QStringLiteral("\r\n");
    QString text = (request ? kRequestTitle : kEnablementTitle) + crlf;
    text += QStringLiteral("Nº do protocolo de transmissão: ") + delivery.protocol.trimmed() + crlf;
    text += QStringLiteral("Data da transmissão: ") + DataLayouts::dateText(delivery.moment) + crlf;
    text += QStringLiteral("Hora da transmissão: ") + timeText(delivery.moment) + crlf + crlf;
    // The decoded receipt is appended as it is stored, with its own line breaks unchanged, unlike
    // the memo in build.
    return text + Receipts::fromWindows1252(delivery.receipt);
}

ReceiptReport::Delivery ReceiptReport::currentDelivery(const data::RecordSet& deliveries)
{
    // An empty set gives a default Delivery: empty protocol, null moment and no receipt bytes.
    if (deliveries.isEmpty())
        return {};
    return { deliveries.text(QStringLiteral("NUMEROPROTOCOLO")), deliveries.value(QStringLiteral("DATAHORAPROTOCOLO")),
        deliveries.value(QStringLiteral("RECIBO")).toByteArray() };
}

Report ReceiptReport::build(bool request, const Delivery& delivery, const PrintContext& context)
{
    Report report;
    report.name = request ? QStringLiteral("TscrRptReciboSolicitacaoIE")
                          : QStringLiteral("TscrRptReciboHabilitacaoContabilista");
    const double width = report.bandWidth();

    Band title = authorityHeading(Band::Kind::Title, 22, context, request ? kRequestTitle : kEnablementTitle, width, 9);
    title.items.push_back(rule(18, width));
    title.items.push_back(rule(19.5, width));
    report.bands.push_back(std::move(title));

    Band detail;
    detail.kind = Band::Kind::Detail;
    detail.height = 8;
    addLine(detail, 1,
        { { 0, QStringLiteral("Nº do protocolo de transmissão:"), 40, delivery.protocol.trimmed(), 7 },
            { 85, QStringLiteral("Data da transmissão:"), 111, DataLayouts::dateText(delivery.moment), 7 },
            { 140, QStringLiteral("Hora da transmissão:"), 166, timeText(delivery.moment), 7 } },
        width, 7);
    // The memo: each stored line starts at its left edge; a line wider than the band wraps
    // and the memo grows, over further pages if it must.
    const QStringList lines = receiptLines(delivery.receipt);
    if (!lines.isEmpty())
        detail.items.push_back(wrapped(0, 6, width, lines.join(u'\n'), mono(7)));
    report.bands.push_back(std::move(detail));

    report.bands.push_back(pageFooter(context, QStringLiteral("JX  ") + version::text(true), width, false));
    return report;
}

} // namespace jx::report
