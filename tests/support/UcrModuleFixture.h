// A test over the UCR data module on a fresh installation of the back end
// the test is instantiated with.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "support/TestInstallation.h"
#include "ucr_data/dmUCR.h"

class UcrModuleFixture : public ::testing::TestWithParam<TQmBackend> {
protected:
    void SetUp() override {
        FSite = std::make_unique<TTestInstallation>(GetParam());
        FModule = std::make_unique<TdtmUCR>();
    }
    void TearDown() override {
        FModule.reset();
        FSite.reset();
    }

    std::unique_ptr<TTestInstallation> FSite;
    std::unique_ptr<TdtmUCR> FModule;
};
