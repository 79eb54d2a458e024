#pragma once
// Helpers for the project-file tests: documents built in memory, written into
// byte arrays and opened again, and a look inside the containers.
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimZipFile.h"
#include "pcommon/pages/UProjectManagerFactory.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <zip.h>

// A raw deflate stream of stored blocks: valid, yet not what a save makes.
inline QByteArray DeflateStoredBlocks(const QByteArray &plain)
{
    QByteArray stream;
    qsizetype at = 0;
    do {
        const qsizetype n = std::min<qsizetype>(0xFFFF, plain.size() - at);
        stream += char(at + n == plain.size() ? 1 : 0);
        stream += char(n & 0xFF);
        stream += char(n >> 8);
        stream += char(~n & 0xFF);
        stream += char((~n >> 8) & 0xFF);
        stream += plain.mid(at, n);
        at += n;
    } while (at < plain.size());
    return stream;
}

// The archive with one byte flipped in the middle of the entry's stored
// data; empty when the entry has no stored bytes to flip.
inline QByteArray WithEntryDamaged(const QByteArray &AArchive, const QString &AName)
{
    TBrimZipFile zip;
    zip.Open(AArchive, false);
    const QByteArray raw = zip.RawData(AName);
    const qsizetype at = raw.isEmpty() ? -1 : AArchive.indexOf(raw);
    if (at < 0)
        return {};
    QByteArray damaged = AArchive;
    damaged[at + raw.size() / 2] = char(damaged[at + raw.size() / 2] ^ 0x21);
    return damaged;
}

class ProjectFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TProjectManagerFactory::ReleaseInstance();
        TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
        CurrentProjectType = ptPersonalProject;
        QDir(TBrimDocument::ImageCacheDir()).removeRecursively();
    }
    void TearDown() override { TProjectManagerFactory::ReleaseInstance(); }

    // A personal web project of 1024 by 800 with a white background.
    static std::unique_ptr<TBrimDocument> NewWebDocument()
    {
        auto doc = std::make_unique<TBrimDocument>();
        TBrimProjectParam *p = doc->ProjectParam();
        p->Title = QStringLiteral("Demo");
        p->Params.BrimPlatform = MtWeb;
        p->Params.FDefaultPageSize = QSize(1024, 800);
        p->Params.FBackgroundColor = 0xFFFFFFFFu;
        return doc;
    }

    static QByteArray WriteFull(TBrimDocument &doc)
    {
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        doc.Write(buffer, true, true);
        return buffer.data();
    }

    static std::unique_ptr<TBrimDocument> OpenBytes(const QByteArray &bytes, TDocumentOpenMode mode = omRead,
                                                    const QString &name = QString())
    {
        auto doc = std::make_unique<TBrimDocument>();
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        doc->Open(buffer, mode, name);
        return doc;
    }

    static QByteArray Entry(const QByteArray &container, const QString &name)
    {
        TBrimZipFile zip;
        zip.Open(container, false);
        return zip.Read(name);
    }

    static QStringList EntryNames(const QByteArray &container)
    {
        TBrimZipFile zip;
        zip.Open(container, false);
        return zip.FileNames();
    }

    // Replaces one entry of a container (or adds it).
    static QByteArray WithEntry(const QByteArray &container, const QString &name, const QByteArray &bytes)
    {
        TBrimZipFile zip;
        zip.Open(container, true);
        zip.Write(name, bytes);
        return zip.Close();
    }

    static QByteArray WithoutEntry(const QByteArray &container, const QString &name)
    {
        TBrimZipFile zip;
        zip.Open(container, true);
        zip.Remove(name);
        return zip.Close();
    }

    // The container written again by the library itself, the one entry
    // deflated at the fastest level: another valid stream than a save makes.
    static QByteArray WithEntryDeflatedFast(const QByteArray &container, const QString &name)
    {
        TBrimZipFile read;
        read.Open(container, false);
        QList<QByteArray> kept;
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t *source = zip_source_buffer_create(nullptr, 0, 0, &error);
        zip_t *zip = zip_open_from_source(source, ZIP_TRUNCATE, &error);
        zip_source_keep(source);
        for (const QString &entry : read.FileNames()) {
            kept << read.Read(entry);
            const zip_int64_t index = zip_file_add(zip, entry.toUtf8().constData(),
                                                   zip_source_buffer(zip, kept.last().constData(), zip_uint64_t(kept.last().size()), 0),
                                                   ZIP_FL_ENC_UTF_8);
            zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, entry == name ? 1 : 9);
        }
        QByteArray bytes;
        if (zip_close(zip) == 0 && zip_source_open(source) == 0) {
            char chunk[65536];
            zip_int64_t n;
            while ((n = zip_source_read(source, chunk, sizeof chunk)) > 0)
                bytes.append(chunk, qsizetype(n));
            zip_source_close(source);
        }
        zip_source_free(source);
        zip_error_fini(&error);
        return bytes;
    }

    // Adds a control with a "URL" child holding the text.
    static void AddImageControl(TBrimAbstractPage *page, const QString &id, const QString &url)
    {
        pugi::xml_node controls = page->AbstractPageDocument()->ControlsData();
        pugi::xml_node control = controls.append_child("control");
        control.append_attribute("controlID").set_value(id.toUtf8().constData());
        control.append_child("URL").append_child(pugi::node_pcdata).set_value(url.toUtf8().constData());
    }

    static QStringList UrlTexts(TBrimAbstractPage *page)
    {
        QStringList texts;
        for (const pugi::xpath_node &xn : page->AbstractPageDocument()->ControlsData().select_nodes(".//URL"))
            texts << QString::fromUtf8(xn.node().text().get());
        return texts;
    }

    QTemporaryDir FTemp;
};
