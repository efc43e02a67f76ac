// First names and surnames common in Argentina, for made-up patients: the demonstration practice
// and the practice-history generator both draw from them. Constant data; any thread.
#ifndef QUELVO_CORE_DEMO_SAMPLE_NAMES_H_
#define QUELVO_CORE_DEMO_SAMPLE_NAMES_H_

#include <array>

namespace quelvo::demo {

inline constexpr std::array kFirstNames = {
    "Juan",   "María",     "José",    "Ana",     "Carlos",  "Lucía",   "Jorge",     "Sofía",
    "Luis",   "Valentina", "Miguel",  "Camila",  "Diego",   "Martina", "Sebastián", "Florencia",
    "Pablo",  "Agustina",  "Ramiro",  "Julieta", "Nicolás", "Paula",   "Federico",  "Victoria",
    "Hernán", "Romina",    "Gustavo", "Natalia", "Ramón",   "Inés",    "Ezequiel",  "Belén"};

inline constexpr std::array kLastNames = {
    "González",  "Rodríguez", "Gómez",  "Fernández", "López",   "Díaz",   "Martínez", "Pérez",
    "García",    "Sánchez",   "Romero", "Sosa",      "Álvarez", "Torres", "Ruiz",     "Ramírez",
    "Flores",    "Benítez",   "Acosta", "Medina",    "Herrera", "Suárez", "Aguirre",  "Giménez",
    "Gutiérrez", "Pereyra",   "Rojas",  "Molina",    "Castro",  "Ortiz",  "Silva",    "Núñez"};

}  // namespace quelvo::demo

#endif  // QUELVO_CORE_DEMO_SAMPLE_NAMES_H_
