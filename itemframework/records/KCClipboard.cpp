/*
 * Carries the copy manager's copies over the system clipboard as one binary block under a MIME
 * type of its own.
 */
#include "itemframework/records/KCClipboard.h"

#include "itemframework/records/KCCopyManager.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

// The caller owns the result, which is null when there is nothing to transfer.
QMimeData* CreateCopiesMimeData(const TKCCopyManager& Copies)
{
    std::vector<uint8_t> block = Copies.SaveTransfer();
    if (block.empty())
        return nullptr;
    auto* data = new QMimeData;
    data->setData(KCItemRecordsMimeType,
                  QByteArray(reinterpret_cast<const char*>(block.data()), qsizetype(block.size())));
    return data;
}

bool PutCopiesOnClipboard()
{
    QMimeData* data = CreateCopiesMimeData(*TKCCopyManager::Instance());
    // With no copies the clipboard keeps what it held.
    if (!data)
        return false;
    // The clipboard takes ownership of data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
    return true;
}

bool ClipboardHasCopies()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasFormat(KCItemRecordsMimeType);
}

std::string TakeCopiesFromClipboard()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // Tested again, because another program may have changed the clipboard since
    // ClipboardHasCopies.
    if (!data || !data->hasFormat(KCItemRecordsMimeType))
        return "The clipboard holds no copied items.";
    QByteArray bytes = data->data(KCItemRecordsMimeType);
    return TKCCopyManager::Instance()->LoadTransfer(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                    size_t(bytes.size()));
}
