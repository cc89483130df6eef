// Control numbers of the windows' resources, named after their controls: for tempix.rc and the views.
#pragma once

// The preferences dialog's OK and Cancel are the dialog manager's own,
// so that Enter and Esc reach them.
#define ID_Prefs_BitBtn1 1 /* IDOK */
#define ID_Prefs_BitBtn2 2 /* IDCANCEL */

// The main window TPrec1.
#define ID_Main_GroupBox2 1100
#define ID_Main_Edit1 1101
#define ID_Main_Edit2 1102
#define ID_Main_Edit3 1103
#define ID_Main_GroupBox4 1104
#define ID_Main_Edit4 1105
#define ID_Main_Edit5 1106
#define ID_Main_Edit6 1107
#define ID_Main_GroupBox7 1108
#define ID_Main_Label6 1109
#define ID_Main_Edit9 1110
#define ID_Main_Edit7 1111
#define ID_Main_Edit8 1112
#define ID_Main_GroupBox5 1113
#define ID_Main_Image2 1114
#define ID_Main_Image3 1115
#define ID_Main_Label12 1116
#define ID_Main_Label10 1117
#define ID_Main_Label5 1118
#define ID_Main_Label19 1119
#define ID_Main_RecQual 1120
#define ID_Main_Image1 1121
#define ID_Main_GroupBox1 1122
#define ID_Main_Label20 1123
#define ID_Main_Label21 1124
#define ID_Main_Label3 1125
#define ID_Main_Label2 1126
#define ID_Main_Label1 1127
#define ID_Main_Label4 1128
#define ID_Main_Label16 1129
#define ID_Main_Label17 1130
#define ID_Main_Label14 1131
#define ID_Main_Label15 1132
#define ID_Main_GroupBox3 1133
#define ID_Main_ILab1 1134
#define ID_Main_ILab2 1135
#define ID_Main_ILab3 1136
#define ID_Main_F1Lab 1137
#define ID_Main_PressLab 1138
#define ID_Main_StateBox 1139
#define ID_Main_Label7 1140
#define ID_Main_Label11 1141
#define ID_Main_Label8 1142
#define ID_Main_Label9 1143

// The Info window TInfoForm.
#define ID_Info_Bevel1 1300
#define ID_Info_Image1 1301
#define ID_Info_Label1 1302
#define ID_Info_Label2 1303
#define ID_Info_Label3 1304

// The preferences dialog TForm2 and its four pages.
#define ID_Prefs_GroupBox1 1500
#define ID_Prefs_ComboBoxCOM 1501
#define ID_Prefs_Label15 1502
#define ID_Prefs_Label16 1503
#define ID_Prefs_Label17 1504
#define ID_Prefs_GroupBox2 1505
#define ID_Prefs_CheckBoxOneSync 1506
#define ID_Prefs_CheckBoxVersatz 1507
#define ID_Prefs_Label14 1508
#define ID_Prefs_Label3 1509
#define ID_Prefs_ComboBoxVers 1510
#define ID_Prefs_GroupBox3 1511
#define ID_Prefs_RadioButton5 1512
#define ID_Prefs_RadioButton6 1513
#define ID_Prefs_GroupBox4 1514
#define ID_Prefs_Label1 1515
#define ID_Prefs_RadioButton1 1516
#define ID_Prefs_RadioButton2 1517
#define ID_Prefs_RadioButton3 1518
#define ID_Prefs_RadioButton4 1519
#define ID_Prefs_GroupBox10 1520
#define ID_Prefs_Label9 1521
#define ID_Prefs_Label11 1522
#define ID_Prefs_Label7 1523
#define ID_Prefs_ComboBox1 1524
#define ID_Prefs_GroupBox11 1525
#define ID_Prefs_Label10 1526
#define ID_Prefs_Label12 1527
#define ID_Prefs_Label8 1528
#define ID_Prefs_ComboBox2 1529
#define ID_Prefs_Label13 1530
#define ID_Prefs_GroupBox7 1531
#define ID_Prefs_ListBox1 1532
#define ID_Prefs_GroupBox8 1533
#define ID_Prefs_Image1 1534
#define ID_Prefs_Button1 1535
#define ID_Prefs_GroupBox6 1536
#define ID_Prefs_Label4 1537
#define ID_Prefs_Label5 1538
#define ID_Prefs_Label6 1539
#define ID_Prefs_GroupBox9 1540
#define ID_Prefs_Image2 1541
#define ID_Prefs_GroupBox5 1542
#define ID_Prefs_CheckBoxLog 1543
#define ID_Prefs_ButtonFileName 1544
#define ID_Prefs_DirectoryLab 1545
#define ID_Prefs_LabelLogName 1546
#define ID_Prefs_BitBtn3 1549
#define ID_Prefs_TabbedNotebook1 1600

// The pages of the preferences, in the order of the notebook's tabs.
#define ID_Page_General 1700
#define ID_Page_DateTimeFormat 1701
#define ID_Page_Colours 1702
#define ID_Page_LogSettings 1703
