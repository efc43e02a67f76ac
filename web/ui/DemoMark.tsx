// The demonstration's mark: shown wherever the data on screen are the demonstration's (quelvo
// --demo) and not a practice's.

export function DemoMark() {
  return (
    <span class="demo-mark" title="Datos de ejemplo: empiezan de nuevo cada vez que se abre la demostración">
      Demostración
    </span>
  );
}
