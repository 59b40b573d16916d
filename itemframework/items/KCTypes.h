#pragma once

// The shared constants of the item model: change flags, property types, subtypes and flags,
// item options and item state bits, and the list of item references.

#include <cstdint>
#include <vector>

class TKCItem;
class TKC;
class TKCClassInfo;

using TKCItemList = std::vector<TKCItem*>;
// An item class: the descriptor every item class has (see KCClassInfo.h).
using TKCItemClass = const TKCClassInfo*;

// TKCChangeFlags: sent with notifications and matched against observer masks.
using TKCChangeFlags = int32_t;
constexpr TKCChangeFlags cfAppearance = 0x001;
constexpr TKCChangeFlags cfValue = 0x002;
constexpr TKCChangeFlags cfChildRemoved = 0x004;
// Always sent together with cfValue.
constexpr TKCChangeFlags cfChildAdded = 0x008;
constexpr TKCChangeFlags cfChildAddedValue = cfChildAdded | cfValue;
// Delivered at once to the item's own observers; never collected, never passed to owners.
constexpr TKCChangeFlags cfDestroying = 0x020;
constexpr TKCChangeFlags cfGraphics = 0x040;
constexpr TKCChangeFlags cfOrder = 0x080;
constexpr TKCChangeFlags cfSelection = 0x100;
constexpr TKCChangeFlags cfExpanded = 0x200;
constexpr TKCChangeFlags cfLoaded = 0x400;
constexpr TKCChangeFlags cfAll = 0x7FF;

// TKCPropType: the type byte of a property (copying code masks it with ptTypeMask).
using TKCPropType = uint8_t;
constexpr TKCPropType ptNone = 0;
constexpr TKCPropType ptString = 1;
constexpr TKCPropType ptNumber = 2;
constexpr TKCPropType ptBoolean = 3;
constexpr TKCPropType ptLink = 4;
constexpr TKCPropType ptLinkType = 5;
constexpr TKCPropType ptText = 6;
constexpr TKCPropType ptListIndex = 7;
constexpr TKCPropType ptList = 8;
constexpr TKCPropType ptBinary = 9;
constexpr TKCPropType ptTypeMask = 0x7F;

// TKCPropSubType: stored width of numbers, an editor or display kind, or a blob format.
using TKCPropSubType = uint8_t;
constexpr TKCPropSubType psNone = 0;
constexpr TKCPropSubType psInt8 = 1;
constexpr TKCPropSubType psInt16 = 2;
constexpr TKCPropSubType psInt32 = 3;
constexpr TKCPropSubType psInt64 = 4;
constexpr TKCPropSubType psByte = 5;
constexpr TKCPropSubType psWord = 6;
constexpr TKCPropSubType psLongWord = 7;
constexpr TKCPropSubType psSingle = 8;
constexpr TKCPropSubType psDouble = 9;
constexpr TKCPropSubType psExtended = 10;
constexpr TKCPropSubType psComp = 11;
constexpr TKCPropSubType psCurrency = 12;
constexpr TKCPropSubType psColor = 13;
constexpr TKCPropSubType psDate = 14;
constexpr TKCPropSubType psYesNo = 15;
constexpr TKCPropSubType psTrueFalse = 16;
constexpr TKCPropSubType psPropertySet = 17;
constexpr TKCPropSubType psPlainText = 18;
constexpr TKCPropSubType psPassword = 19;
constexpr TKCPropSubType psFileName = 20;
constexpr TKCPropSubType psDirectory = 21;
constexpr TKCPropSubType psFontName = 22;
constexpr TKCPropSubType psMemo = 23;
constexpr TKCPropSubType psClass = 34;
constexpr TKCPropSubType psPickList = 35;
constexpr TKCPropSubType psLinkCode = 36;
constexpr TKCPropSubType psLinkText = 37;
constexpr TKCPropSubType psFont = 39;
constexpr TKCPropSubType psPropTag = 40;
constexpr TKCPropSubType psTableEditor = 43;
constexpr TKCPropSubType psFlags = 48;
// Blob formats of binary properties.
constexpr TKCPropSubType psViewDefinition = 25;
constexpr TKCPropSubType psShapeRecord = 28;
constexpr TKCPropSubType psTideTable = 41;
constexpr TKCPropSubType psDynamicData = 42;
constexpr TKCPropSubType psDynamicData2 = 46;
constexpr TKCPropSubType psGPSLine = 47;

// TKCPropFlags.
using TKCPropFlags = uint8_t;
constexpr TKCPropFlags pfReadOnly = 0x01;
constexpr TKCPropFlags pfNotStored = 0x02;
constexpr TKCPropFlags pfHidden = 0x04;
constexpr TKCPropFlags pfNotSearched = 0x08;
constexpr TKCPropFlags pfEditButton = 0x10;
// A text that holds a clock time ("6:45 AM"): the property editor refuses one that names no
// time of day. Not stored with the item.
constexpr TKCPropFlags pfTimeOfDay = 0x20;

// TKCItemOptions, from GetOptions and tested with HasOption.
using TKCItemOptions = uint32_t;
constexpr TKCItemOptions ioNoDelete = 0x001;
constexpr TKCItemOptions ioNoAdd = 0x002;
constexpr TKCItemOptions ioNoReorder = 0x004;
constexpr TKCItemOptions ioHidden = 0x008;
constexpr TKCItemOptions ioNoExpand = 0x010;
constexpr TKCItemOptions ioNoDrag = 0x020;
constexpr TKCItemOptions ioNoExport = 0x040;
constexpr TKCItemOptions ioNoImport = 0x080;
constexpr TKCItemOptions ioNoCopy = 0x100;

// TKCItemState bits; setters and getters test them to skip side effects while records are
// read or written.
using TKCItemState = uint32_t;
constexpr TKCItemState isConstructing = 0x01;
constexpr TKCItemState isReading = 0x02;
constexpr TKCItemState isDestroying = 0x04;
constexpr TKCItemState isUpdating = 0x08;
constexpr TKCItemState isWriting = 0x10;
