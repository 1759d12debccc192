EMP: anna.schmidt@heimnetz.example
BET: Termin Donnerstag
MID: 2612211830.a4@heimnetz.example
