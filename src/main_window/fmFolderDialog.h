// TFolderDialog: lets the user pick a folder. A non-visual component owned
// by a form; Execute shows a modal folder browser (Qt's own, non-native
// file dialog in directory mode) over the owning form's window.
// User-interface thread only.
#pragma once

#include <QFlags>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

class TFolderDialog : public QObject {
    Q_OBJECT
public:
    // Browser options; each value is its shell browse flag.
    enum TOption {
        fdoBrowseForComputer = 0x1000,
        fdoBrowseForPrinter = 0x2000,
        fdoDontgoBelowDomain = 0x0002,
        fdoReturnFSAncestors = 0x0008,
        fdoReturnOnlyFSDirs = 0x0001,
        fdoStatusText = 0x0004,
        fdoNewDialogStyle = 0x0040,
        fdoNoNewFolderButton = 0x0200,
        fdoEditBox = 0x0010,
    };
    Q_DECLARE_FLAGS(TOptions, TOption)
    Q_FLAG(TOptions)

    enum TDialogPosition { fdpDefault, fdpScreenCenter, fdpXY };
    Q_ENUM(TDialogPosition)

    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
    Q_PROPERTY(QString Directory READ Directory WRITE SetDirectory)
    Q_PROPERTY(int ImageIndex READ ImageIndex WRITE SetImageIndex)
    Q_PROPERTY(TOptions Options READ Options WRITE SetOptions)
    Q_PROPERTY(TDialogPosition DialogPosition READ DialogPosition WRITE SetDialogPosition)
    Q_PROPERTY(int DialogX READ DialogX WRITE SetDialogX)
    Q_PROPERTY(int DialogY READ DialogY WRITE SetDialogY)
    Q_PROPERTY(QString Version READ Version WRITE SetVersion)

    // Directory: the current directory; Options: fdoNewDialogStyle;
    // DialogPosition: fdpDefault; Caption empty.
    explicit TFolderDialog(QObject* owner = nullptr);

    // Window title of the browser; empty: "Browse For Folder".
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& value) { FCaption = value; }
    // Instruction text above the folder view; empty: none.
    QString Title() const { return FTitle; }
    void SetTitle(const QString& value) { FTitle = value; }
    // Folder selected when the browser opens; the chosen folder after a
    // successful Execute.
    QString Directory() const { return FDirectory; }
    void SetDirectory(const QString& value) { FDirectory = value; }
    // Set to 0 by a successful Execute (no system image list in Qt).
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value) { FImageIndex = value; }
    TOptions Options() const { return FOptions; }
    void SetOptions(TOptions value) { FOptions = value; }
    TDialogPosition DialogPosition() const { return FDialogPosition; }
    void SetDialogPosition(TDialogPosition value) { FDialogPosition = value; }
    int DialogX() const { return FDialogX; }
    void SetDialogX(int value) { FDialogX = value; }
    int DialogY() const { return FDialogY; }
    void SetDialogY(int value) { FDialogY = value; }
    // Always "1.1.1.0"; assignments are ignored.
    QString Version() const { return QStringLiteral("1.1.1.0"); }
    void SetVersion(const QString&) {}

    // Shows the browser modally. True when the user chose a folder with a
    // file-system path (Directory and ImageIndex then hold it); false on
    // Cancel. A Directory that is not an existing folder is first replaced
    // by the current directory.
    bool Execute();

    // The browser's owner window of the last Execute (not owned).
    QWidget* ParentWindow() const { return FParent; }

    // Directory when it names an existing folder, else the current directory.
    static QString StartDirectory(const QString& directory);
    // The shell browse flags of Options: the sum of their values.
    static int BrowseFlags(TOptions options);
    // Top-left corner of a browser of DialogSize: fdpDefault 20 pixels right
    // of and below Owner's top-left corner; fdpScreenCenter centred on
    // Desktop (halves truncated toward zero); fdpXY (X, Y), each raised to
    // 0 when negative.
    static QPoint DialogTopLeft(TDialogPosition position, const QRect& owner, const QRect& desktop,
                                const QSize& dialogSize, int x, int y);

private:
    QString FCaption;
    QString FTitle;
    QString FDirectory;
    int FImageIndex = 0;
    TOptions FOptions = fdoNewDialogStyle;
    TDialogPosition FDialogPosition = fdpDefault;
    int FDialogX = 0;
    int FDialogY = 0;
    QPointer<QWidget> FParent;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TFolderDialog::TOptions)
