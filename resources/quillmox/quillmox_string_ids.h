// Ids of Quillmox's own texts. The ids the shared services use (5002, 5006, 5007) are in
// common/messages.h.
#pragma once

#include "common/messages.h"

constexpr UINT kTextDefaultTypeName = 594;     // "XBASE"
constexpr UINT kTextDefaultExtension = 595;    // ".DBF"
constexpr UINT kTextDefaultLibrary = 596;      // "VMQ.DLL"
constexpr UINT kTextCommonDialogError = 1002;  // "Common Dialog Error# %ld"
constexpr UINT kTextAlreadyRunning = 5001;
constexpr UINT kTextAsciiInputEmpty = 5003;
constexpr UINT kTextControlLibrary = 5008;  // "Bwcc.DLL"
constexpr UINT kTextSelectInputFile = 5010;
constexpr UINT kTextSelectOutputFile = 5011;
constexpr UINT kTextInputFileMissing = 5012;
constexpr UINT kTextOutputFileMissing = 5013;
constexpr UINT kTextNamesMustDiffer = 5014;
constexpr UINT kTextNoFieldsSelected = 5015;
constexpr UINT kTextStaticData = 5017;
constexpr UINT kTextSystemDate = 5018;
constexpr UINT kTextSystemTime = 5019;
constexpr UINT kTextNoFieldsSpecified = 5020;
constexpr UINT kTextReconfigureSuccessful = 5022;
constexpr UINT kTextDeleteExisting = 5023;
