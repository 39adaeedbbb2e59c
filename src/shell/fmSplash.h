// TfrmSplash: the start-up window. Shows the program's identity and one
// progress step per slow start-up stage; InitializeObjects runs a
// table-driven start-up behind it.
#pragma once

#include <QString>
#include <functional>
#include <type_traits>
#include <vector>

#include "shell/utThemeSupport.h"

class QFrame;
class QLabel;
class QProgressBar;

// One object of a table-driven start-up (InitializeObjects).
class TQmCreationItem {
public:
    // Creates the object with Owner (the application object; widgets, which
    // cannot be owned by it, are created top-level and belong to the holder
    // of the reference), stores it in the item's reference and returns it.
    using TFactory = std::function<QObject*(QObject* owner)>;

    // The general form: Create makes the object.
    TQmCreationItem(TFactory create, const QString& caption, bool appCreate)
        : Caption(caption), Create(std::move(create)), AppCreate(appCreate) {}

    // Creates a T into ObjectRef: a QObject as T(owner), a widget as T(nullptr).
    // ObjectRef must outlive the start-up.
    template <class T>
    TQmCreationItem(T*& objectRef, const QString& caption, bool appCreate)
        : TQmCreationItem(
              [&objectRef](QObject* owner) -> QObject* {
                  if constexpr (std::is_base_of_v<QWidget, T>) {
                      objectRef = new T(nullptr);
                  } else {
                      objectRef = new T(owner);
                  }
                  return objectRef;
              },
              caption, appCreate) {}

    QString Caption;  // the step text shown on the splash
    TFactory Create;
    // True: created as through the application object, so that the first
    // widget created this way becomes the application's main form.
    bool AppCreate = false;
};

class TfrmSplash : public TOrvStartupForm {
    Q_OBJECT
public:
    // Creation handler included: progress 0, FileName = the running
    // program, MaxSteps 10, no step taken.
    explicit TfrmSplash(QWidget* parent = nullptr);

    // One step out of Max with Caption: shows the identity labels at the
    // first step, the caption "Initializing [Caption]..." and the position
    // trunc(steps * 100 / Max) (the bar stops at 100; Max below 1 counts as
    // complete), then lets the application process pending events.
    void PrimaryStepIt(int iMax, const QString& sCaption);
    // PrimaryStepIt with MaxSteps.
    void PrimaryStepIt(const QString& sCaption);
    // Makes the step caption and the progress bar visible.
    void ShowProgress();

    int MaxSteps() const { return FMaxSteps; }
    void SetMaxSteps(int value) { FMaxSteps = value; }
    int StepCount() const { return xiPrimaryStepCnt; }

    QString ModuleName() const { return FModuleName; }
    void SetModuleName(const QString& value);
    QString ProgramGroup() const { return FProgramGroup; }
    void SetProgramGroup(const QString& value);
    QString FileName() const { return FFileName; }
    // Refreshes the identity labels from the application-information record,
    // falling back to the version facts of File.
    void SetFileName(const QString& file);

    // Creates the objects of Items in order, each after one splash step
    // (when ShowSplash) with its caption; a last step brings the bar to 100.
    // The hourglass and the splash are removed again also when a creation
    // throws; the exception then reaches the caller. An empty table shows
    // and creates nothing.
    static void InitializeObjects(const std::vector<TQmCreationItem>& items, bool showSplash);

    // Designed controls, owned by the form.
    QFrame* Panel1 = nullptr;
    QLabel* imgArtwork = nullptr;
    QLabel* lblPROGRAM_GROUP = nullptr;
    QLabel* lblMODULE_NAME = nullptr;
    QLabel* lblVERSION_NO = nullptr;
    QLabel* lblPrimaryCaption = nullptr;
    QProgressBar* pbarPrimary = nullptr;

private:
    void FormCreate();

    int xiPrimaryStepCnt = 0;
    int FMaxSteps = 10;
    QString FModuleName;
    QString FProgramGroup;
    QString FFileName;
};

// The splash while start-up runs; nullptr before and after.
extern TfrmSplash* frmSplash;
