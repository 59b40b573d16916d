/*
 * Turns receiver events into text that tests can compare. Attach installs a lambda for each event;
 * it formats the arguments with Num, Time and Text and passes the line to Add, which appends it to
 * Lines. Status events go to Statuses as numbers instead, so their order relative to the other
 * events is not kept. The lambdas hold a pointer to the recorder, so it must stay in place and
 * alive for as long as the receiver may raise events.
 */
#pragma once

// Assigns every event of a receiver and keeps each raised event as one line of text, values
// rounded to six decimals and times as "[yyyy-mm-dd ]hh:mm:ss.zzz", so that tests compare
// tables of lines. Header-only: used by tests and fuzz targets that link the gps library.

#include "gps/KCGPSInterfaces.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

class GPSEventRecorder {
public:
    // Lines stay in the order raised and pile up until the test clears them.
    std::vector<std::string> Lines;
    std::vector<int> Statuses;

    // Also takes flags and enums, which print as numbers (true as 1).
    static std::string Num(double V)
    {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.6f", V);
        std::string s = buf;
        // The decimal point stops the stripping, so 100.000000 becomes "100." and then "100",
        // keeping its own zeros; 1.200000 becomes "1.2".
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.')
            s.pop_back();
        // A tiny negative such as -0.0000001 prints as -0.000000 and strips to "-0", which would
        // not match a plain zero.
        return s == "-0" ? "0" : s;
    }
    static std::string Time(TDateTime T)
    {
        // Rounds the whole value to milliseconds before splitting it, so a carry reaches every
        // part: a hair under midnight becomes 00:00:00.000 of the next day, not a 60th second. For
        // 0.5 this gives 43200000, printed as "12:00:00.000".
        const long long ms = std::llround(T * 86400000.0);
        const long long days = ms / 86400000, rest = ms % 86400000;
        char buf[64];
        std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld.%03lld", rest / 3600000,
                      rest / 60000 % 60, rest / 1000 % 60, rest % 1000);
        // Day zero means a bare time of day, so no date is put in front.
        if (days == 0)
            return buf;
        const TDateParts d = DecodeDate(double(days));
        char date[32];
        std::snprintf(date, sizeof date, "%04d-%02d-%02d ", d.Year, d.Month, d.Day);
        return date + std::string(buf);
    }
    // The quotes keep an empty string visible as '' and show where text with spaces ends. Quotes
    // inside the text are not escaped.
    static std::string Text(const std::string& S) { return "'" + S + "'"; }

    // Replaces handlers already installed on the receiver, so code under test that needs its own
    // cannot share the receiver with a recorder.
    void Attach(INMEAGPS& Gps)
    {
        Gps.SetOnStatus([this](void*, TNMEAStatus S) { Statuses.push_back(S); });
        Gps.SetOnPosition([this](void*, TDateTime T, double La, double Lo, TGPSQuality Q, int32_t N,
                                 double H, double A, double G) {
            Add("position " + Time(T) + " " + Num(La) + " " + Num(Lo) + " " + Num(Q) + " " +
                Num(N) + " " + Num(H) + " " + Num(A) + " " + Num(G));
        });
        Gps.SetOnSatteliteData([this](void*, int32_t N, const TSatteliteData& D) {
            std::string s = "satellites " + Num(N);
            // The count is printed as reported, but at most 32 entries follow: N = 40 gives
            // "satellites 40" and 32 entries. A trailing * marks a satellite flagged as used.
            for (int32_t i = 0; i < N && i < 32; ++i)
                s += " " + Num(D.Sats[i].PRN) + "/" + Num(D.Sats[i].Elevation) + "/" +
                     Num(D.Sats[i].Azimuth) + "/" + Num(D.Sats[i].SNR) +
                     (D.Sats[i].Used ? "*" : "");
            Add(s);
        });
        Gps.SetOnActiveRoute([this](void*, const std::string& No, IWaypointList* W) {
            // Prints both the number passed with the event and the list's own, so a mismatch
            // shows. The list is read during the call and its pointer is not kept.
            std::string s = "route " + Text(No) + " " + Num(W->GetRouteNo());
            for (int32_t i = 0; i < W->GetCount(); ++i) {
                std::string name;
                W->GetName(i, name);
                s +=
                    " " + name + "(" + Num(W->GetLatitude(i)) + "," + Num(W->GetLongitude(i)) + ")";
            }
            Add(s);
        });
        Gps.SetOnBearing([this](void*, double T, double M, const std::string& O,
                                const std::string& D, bool V) {
            Add("bearing " + Num(T) + " " + Num(M) + " " + Text(O) + " " + Text(D) + " " + Num(V));
        });
        Gps.SetOnNavigationInfo([this](void*, bool W, bool Ar, double Cte, const std::string& O,
                                       const std::string& D, double La, double Lo, double R,
                                       double B, double V) {
            Add("navigation " + Num(W) + " " + Num(Ar) + " " + Num(Cte) + " " + Text(O) + " " +
                Text(D) + " " + Num(La) + " " + Num(Lo) + " " + Num(R) + " " + Num(B) + " " +
                Num(V));
        });
        Gps.SetOnMinGPSData([this](void*, bool W, TDateTime T, double La, double Lo, double S,
                                   double Co, double Mv) {
            Add("min " + Num(W) + " " + Time(T) + " " + Num(La) + " " + Num(Lo) + " " + Num(S) +
                " " + Num(Co) + " " + Num(Mv));
        });
        Gps.SetOnGeoPosition([this](void*, bool V, TDateTime T, double La, double Lo) {
            Add("geo " + Num(V) + " " + Time(T) + " " + Num(La) + " " + Num(Lo));
        });
        Gps.SetOnDOP([this](void*, bool A, bool F, double P, double H, double V) {
            Add("dop " + Num(A) + " " + Num(F) + " " + Num(P) + " " + Num(H) + " " + Num(V));
        });
        Gps.SetOnBearingDistance([this](void*, TDateTime T, const std::string& W, double La,
                                        double Lo, double Bt, double Bm, double D) {
            Add("distance " + Time(T) + " " + Text(W) + " " + Num(La) + " " + Num(Lo) + " " +
                Num(Bt) + " " + Num(Bm) + " " + Num(D));
        });
        Gps.SetOnUnhandled([this](void*, const std::string& Talker, const std::string& ID,
                                  const TNMEAFields& Data) {
            // Records how many fields came, not their contents, so sentences differing only in
            // field values give equal lines.
            Add("unhandled " + Talker + " " + ID + " " + Num(double(Data.size())));
        });
        Gps.SetOnWaypointUpdate([this](void*, int32_t Expected, const std::string& Current) {
            Add("waypoint " + Num(Expected) + " " + Current);
        });
    }

    // The first word of each line: the kind of event.
    std::vector<std::string> Kinds() const
    {
        std::vector<std::string> kinds;
        // Relies on the kind being followed by a space: "geo 1 ..." yields "geo". A line without
        // one would be returned whole.
        for (const std::string& l : Lines)
            kinds.push_back(l.substr(0, l.find(' ')));
        return kinds;
    }

private:
    void Add(std::string Line) { Lines.push_back(std::move(Line)); }
};
