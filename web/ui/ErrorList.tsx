// The messages an editor collected before saving, shown together.

export function ErrorList({ errors }: { errors: readonly string[] }) {
  if (errors.length === 0) return null;
  return (
    <ul class="error-list">
      {errors.map((text, index) => (
        <li key={index}>{text}</li>
      ))}
    </ul>
  );
}
