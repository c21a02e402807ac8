// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/linux/LauncherMessages.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

namespace {

// Turns a launcher message into bytes and back: a four-byte big-endian length, then a QDataStream
// payload whose fields depend on the kind. Nothing in the payload names its fields, so the
// encoder's and the decoder's switch must go through the same ones in the same order. The decoder
// works on a buffer the caller keeps appending to, and takes a frame off it only once it is whole.
constexpr qsizetype FrameBytes = sizeof(quint32);

void prepare(QDataStream& stream)
{
    stream.setVersion(QDataStream::Qt_6_0);
}

// A list as its count and its items. QDataStream's own reading of a list reserves room for
// the count it reads before it knows whether that many items follow.
void writeList(QDataStream& out, const QByteArrayList& list)
{
    out << quint32(list.size());
    for (const QByteArray& item : list)
        out << item;
}

void readList(QDataStream& in, QByteArrayList* list)
{
    quint32 count = 0;
    in >> count;
    // A count larger than the items present ends at the first failed read; the caller's status
    // check then discards the whole message.
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        QByteArray item;
        in >> item;
        list->append(item);
    }
}

}

QByteArray encodeLauncherMessage(const LauncherMessage& message)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    prepare(out);
    out << quint8(message.kind) << message.id;
    switch (message.kind) {
    case LauncherMessage::Kind::Request:
    case LauncherMessage::Kind::Prepare:
        out << message.file << message.parameters << message.directory;
        writeList(out, message.environment);
        out << message.failureSummary;
        if (message.kind == LauncherMessage::Kind::Prepare)
            out << message.at;
        break;
    case LauncherMessage::Kind::Answer:
        out << message.failure;
        break;
    case LauncherMessage::Kind::Taken:
    case LauncherMessage::Kind::Abandoned:
    case LauncherMessage::Kind::Cancel:
        break;
    }
    // The length leaves out its own four bytes: a Taken has a payload of 5 (kind 1, id 4) and
    // travels as 9 bytes.
    QByteArray framed(FrameBytes, Qt::Uninitialized);
    qToBigEndian(quint32(payload.size()), framed.data());
    return framed + payload;
}

std::optional<LauncherMessage> takeLauncherMessage(QByteArray* received, bool* broken)
{
    *broken = false;
    if (received->size() < FrameBytes)
        return std::nullopt;
    const quint32 length = qFromBigEndian<quint32>(received->constData());
    // Checked before waiting for the payload, or a wrong length could keep the caller gathering up
    // to 4 GiB.
    if (length > LauncherMessageMaxBytes) {
        *broken = true;
        return std::nullopt;
    }
    if (received->size() - FrameBytes < qsizetype(length))
        return std::nullopt;
    const QByteArray payload = received->mid(FrameBytes, length);
    // Removed before decoding, so a frame refused below has left the buffer too.
    received->remove(0, FrameBytes + length);

    QDataStream in(payload);
    prepare(in);
    LauncherMessage message;
    quint8 kind = 0;
    in >> kind >> message.id;
    // Any byte fits the enum's quint8; unknown ones, and the 0 of an empty payload, reach the
    // default case.
    message.kind = LauncherMessage::Kind(kind);
    switch (message.kind) {
    case LauncherMessage::Kind::Request:
    case LauncherMessage::Kind::Prepare:
        in >> message.file >> message.parameters >> message.directory;
        readList(in, &message.environment);
        in >> message.failureSummary;
        if (message.kind == LauncherMessage::Kind::Prepare)
            in >> message.at;
        break;
    case LauncherMessage::Kind::Answer:
        in >> message.failure;
        break;
    case LauncherMessage::Kind::Taken:
    case LauncherMessage::Kind::Abandoned:
    case LauncherMessage::Kind::Cancel:
        break;
    default:
        *broken = true;
        return std::nullopt;
    }
    if (in.status() != QDataStream::Ok || !in.atEnd()) {
        *broken = true;
        return std::nullopt;
    }
    return message;
}
