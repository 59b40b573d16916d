/*
 * Sets up the owned receiver as the filter's source and decides whether activation searches the
 * ports or opens the one set.
 */
#include "gps/KCTarnelGPS.h"

TKCTarnelGPS::TKCTarnelGPS() : FGPS(std::make_unique<TGPS>())
{
    TNMEAGPSFilter::SetSource(FGPS.get());
    FGPS->SetPort(cnCOM1);
    FGPS->SetPortBaud(4800);
    FGPS->SetPortDatabits(8);
    FGPS->SetPortStopBits(1);
    FGPS->SetPortParity(cpNone);
    FAutoSearch = true;
}

TKCTarnelGPS::~TKCTarnelGPS()
{
    // Detaches while the receiver still exists, since FGPS is destroyed only after this body.
    SetSource(nullptr);
}

void TKCTarnelGPS::SetSource(INMEAGPS* Source)
{
    if (!Source && GetSource())
        SetActive(false);
    TNMEAGPSFilter::SetSource(Source);
}

void TKCTarnelGPS::SetActive(bool Value)
{
    if (!Value) {
        TNMEAGPSFilter::SetActive(false);
        return;
    }
    if (FAutoSearch)
        FGPS->StartSearch();
    else
        FGPS->SetActive(true);
}
