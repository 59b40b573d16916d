#pragma once

// A printer that prints on images: one installed printer of the geometry the test gives, whose
// finished pages are kept for the test to look at. Installed as the program's printer for its
// lifetime.

#include "platform/graphics/Printer.h"

#include <QImage>
#include <string>
#include <utility>
#include <vector>

class TImagePrinter : public TPrinter {
public:
    explicit TImagePrinter(const TPrinterGeometry& Portrait, std::string Name = "Test Printer")
        : FPortrait(Portrait), FName(std::move(Name))
    {
        SelectPrinter(0);
        FOld = SetPrinter(this);
    }
    ~TImagePrinter() override
    {
        Abort();
        SetPrinter(FOld);
    }

    // No printer installed any more, or again.
    void SetInstalled(bool On)
    {
        FInstalled = On;
        SelectPrinter(On ? 0 : -1);
    }
    std::vector<std::string> Printers() const override
    {
        if (!FInstalled)
            return {};
        return {FName};
    }
    void SetPrinterIndex(int32_t) override {}
    TPrinterOrientation GetOrientation() const override { return FOrientation; }
    void SetOrientation(TPrinterOrientation Value) override
    {
        if (!Printing())
            FOrientation = Value;
    }
    TPrinterGeometry Geometry() const override
    {
        if (!FInstalled)
            return {};
        TPrinterGeometry g = FPortrait;
        if (FOrientation == poLandscape) {
            std::swap(g.PhysicalWidth, g.PhysicalHeight);
            std::swap(g.PhysicalOffsetX, g.PhysicalOffsetY);
            std::swap(g.PageWidth, g.PageHeight);
            std::swap(g.LogPixelsX, g.LogPixelsY);
        }
        return g;
    }
    // The set-up dialog as the user would answer it: confirmed with SetupOrientation chosen.
    bool ExecuteSetupDialog(QWidget*) override
    {
        ++SetupRuns;
        if (SetupConfirms)
            FOrientation = SetupOrientation;
        return SetupConfirms;
    }

    // Finished pages of every job sent, in order.
    std::vector<QImage> Pages;
    // Titles of the jobs started, and of those aborted.
    std::vector<std::string> Started;
    std::vector<std::string> Aborted;
    int SetupRuns = 0;
    bool SetupConfirms = true;
    TPrinterOrientation SetupOrientation = poLandscape;

protected:
    std::string StartDocument(TCanvas& Canvas) override
    {
        Started.push_back(GetTitle());
        const TPrinterGeometry g = Geometry();
        FSurface = QImage(g.PageWidth, g.PageHeight, QImage::Format_RGB32);
        FSurface.fill(Qt::white);
        FJob.clear();
        Canvas.SetImage(&FSurface);
        return {};
    }
    bool StartNextPage(TCanvas& Canvas) override
    {
        Canvas.Release();
        FJob.push_back(FSurface.copy());
        FSurface.fill(Qt::white);
        return true;
    }
    void FinishDocument(TCanvas& Canvas, bool Sent) override
    {
        Canvas.Release();
        FJob.push_back(FSurface.copy());
        if (Sent)
            Pages.insert(Pages.end(), FJob.begin(), FJob.end());
        else
            Aborted.push_back(GetTitle());
        FJob.clear();
    }

private:
    TPrinterGeometry FPortrait;
    std::string FName;
    bool FInstalled = true;
    TPrinterOrientation FOrientation = poPortrait;
    QImage FSurface;
    std::vector<QImage> FJob;
    TPrinter* FOld = nullptr;
};
